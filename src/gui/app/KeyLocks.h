#pragma once

// State of the keyboard's lock keys for the status bar; false where the system does not tell.
namespace KeyLocks {

bool capsLock();
bool numLock();

} // namespace KeyLocks
