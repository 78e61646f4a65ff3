/*
 * Holds the process-wide settings and trace sink as function-local statics created on first use;
 * engineTrace does nothing until setEngineTrace installs a callable.
 */
#include "EngineSettings.h"

namespace zv::db {

EngineSettings& engineSettings()
{
    static EngineSettings settings;
    return settings;
}

namespace {

std::function<void(const QString&)>& traceSink()
{
    static std::function<void(const QString&)> sink;
    return sink;
}

} // namespace

void setEngineTrace(std::function<void(const QString& line)> trace) { traceSink() = std::move(trace); }

void engineTrace(const QString& line)
{
    if (traceSink()) traceSink()(line);
}

} // namespace zv::db
