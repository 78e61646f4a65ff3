#include "EngineSettings.h"

namespace zv::db {

EngineSettings& engineSettings()
{
    static EngineSettings settings;
    return settings;
}

} // namespace zv::db
