/*
 * Keeps each child's plain parent pointer in step with the list that holds the child.
 */
#include "ecudesc/model/layer.h"

PhLayer::~PhLayer()
{
    // A child held elsewhere outlives this layer, and its look-ups would follow a dangling parent.
    for (PhLayer* child : children_)
        child->parent_ = nullptr;
}

void PhLayer::add_child(PhLayer* child)
{
    children_.append(child);
    child->parent_ = this;
}
