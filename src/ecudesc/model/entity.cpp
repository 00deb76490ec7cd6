/*
 * Copies a measuring choice by sharing its counted references, so both copies point to the same
 * rate and entity.
 */
#include "ecudesc/model/entity.h"

PhRef<PhEntityRef> PhEntityRef::create_from(const PhEntityRef& other)
{
    auto copy = ph_new<PhEntityRef>();
    copy->set_name(other.name());
    copy->rate = other.rate;
    copy->raster_name = other.raster_name;
    copy->entity = other.entity;
    return copy;
}
