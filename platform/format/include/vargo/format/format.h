#pragma once

// Everything of the formatting library in one include.
#include "vargo/format/datetime.h"
#include "vargo/format/econverterror.h"
#include "vargo/format/formatsettings.h"
#include "vargo/format/numbers.h"
#include "vargo/format/valuetext.h"
