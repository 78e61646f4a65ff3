/*
 * Each KeysSoughtTogether owns one remote SeeksTogether, created here and destroyed with it.
 */
#include "KeysTogether.h"

#include "remote/RemoteCursor.h"

namespace zv::db {

KeysSoughtTogether::KeysSoughtTogether() : together_(std::make_unique<remote::SeeksTogether>()) {}

KeysSoughtTogether::~KeysSoughtTogether() = default;

} // namespace zv::db
