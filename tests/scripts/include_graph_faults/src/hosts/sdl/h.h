#pragma once
// A host has only dos/host.h of the services.
#include "dos/b.h"
