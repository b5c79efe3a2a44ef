// The graphics kit's C interface over its segment database.
#pragma once

#include "vorlan_base.h"
#include "vorlan_segments.h"
#include "vorlan_attributes.h"
#include "vorlan_user.h"
#include "vorlan_search.h"
#include "vorlan_space.h"
#include "vorlan_includes.h"
#include "vorlan_geometry.h"
#include "vorlan_path.h"
#include "vorlan_styles.h"
#include "vorlan_compute.h"
