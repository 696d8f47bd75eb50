// The host's image-services table: blurs, work buffers, copies and measurements offered
// to filters. Slots this host has no service for answer IPM_NOT_SUPPORTED (pointer
// entries: null), so a filter never takes a missing result for a written one.
#pragma once

#include "filter_interface/FilterInterface.h"

const ImageServicesTable* HostImageServices();
