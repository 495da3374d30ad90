#pragma once

// The app's shared class-level operations: request URLs and the local store.
// PublicMethod is a namespace; nothing of it is ever instantiated.

#include "shell/PublicMethodRequests.h"
#include "shell/PublicMethodStore.h"
