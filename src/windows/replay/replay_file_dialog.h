#pragma once

#include <QString>

class QWidget;

/// Asks for a log file that can be replayed, starting at the preset one if that exists. Answers its path, relative to
/// the current directory where possible; or nothing when the user cancels or has been told why the file will not do.
QString pick_replay_file(QWidget* parent, const QString& preset = {});
