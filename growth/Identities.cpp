#include "Identities.h"
