#pragma once

// The open texts with their windows, cursors and bookmarks, as the settings keep them from one run to the next.

class DocumentArea;

/// Takes the texts out of the settings and opens them.
void restore_documents(DocumentArea& documents);

/// Leaves the windows in their normal state, whose geometry is the one kept.
void store_documents(DocumentArea& documents);
