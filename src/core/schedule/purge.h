#pragma once

class CToDoDoc;

// The number of items of `list` that a purge with an age of `days` removes: Done items whose due
// day lies before today minus `days` days.
int CountOlder(const CToDoDoc& list, int days);

// Removes old Done items. Automatic (when a list is opened): only with AutoPurgeFlag set, and
// silently nothing when no item is old enough. The purge dialog, starting at AutoPurgeDays,
// asks for the age in every case; Cancel, or an age that finds nothing, changes nothing.
// Deleted items that are not Done stay.
void Purge(CToDoDoc& list, bool automatic);
