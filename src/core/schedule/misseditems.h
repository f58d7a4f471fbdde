#pragma once

#include "model/timestamp.h"

#include <QString>

#include <cstdint>
#include <vector>

class CToDoItem;
class CToDoDoc;

// One item whose time went by unseen: an Appointment whose reminder never showed, or an
// Application that was marked done without being launched.
struct CMissedItem {
    long identity = 0; // the item's creation time in seconds, as the log names items
    uint16_t kind = 0;
    QString description;
    QString list;    // the title of its list
    CTimeStamp due;  // its due moment
};

// What the minute processing passes over while a watch is on. The watches are the program's
// start (the lists of the last run opening) and a tick after the machine slept or the clock
// jumped: an item that the processing then marks done without a word had its time while the
// program was not there to show it. Items of read-only lists are left out (the program that
// holds such a list for writing reminds and launches).
class CMissedItems {
public:
    // Watches nest; only the end of the outermost one hands the items over.
    void Begin() { ++m_depth; }
    // Ends a watch. The outermost one answers what was noted since it began and forgets it;
    // an inner one answers nothing.
    std::vector<CMissedItem> End();
    bool IsWatching() const { return m_depth > 0; }

    // Called by the minute processing just before it marks `item` of `list` done without a
    // word (the item is not Done yet). Notes an Appointment whose reminder is on and has no
    // open window, and any Application, while a watch is on and `list` is not read-only.
    void NoteSilentlyDone(const CToDoItem& item, const CToDoDoc& list);

private:
    int m_depth = 0;
    std::vector<CMissedItem> m_items;
};

// A watch for the length of a scope, on the application's collector. When the outermost watch
// ends with items, each is written to the log and the whole set is shown once through the user
// interface (ShowMissedItems). Does nothing without an application object.
class CMissedItemsWatch {
public:
    CMissedItemsWatch();
    ~CMissedItemsWatch();
    CMissedItemsWatch(const CMissedItemsWatch&) = delete;
    CMissedItemsWatch& operator=(const CMissedItemsWatch&) = delete;

private:
    bool m_active = false;
};

// "3 items passed while Kalvory was not running" ("1 item ..." for one).
QString MissedItemsText(size_t count);
// The item's due moment as the person reads it: its short date and its time of day without
// seconds, in the regional forms.
QString MissedItemTime(const CMissedItem& item);
