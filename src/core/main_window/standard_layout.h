#pragma once

#include <QRect>
#include <QStringList>

#include <vector>

/// Arranges data windows in two columns by their type names: send, scope and tune windows on the left, statistics and
/// all others on the right. Answers one frame rectangle for each name, in the same order.
std::vector<QRect> standard_layout_frames(const QStringList& type_names, QSize workspace);
