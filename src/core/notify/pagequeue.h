#pragma once

#include <QString>

class CToDoItem;

// The text that pages `item`: a prefix by kind, the description (an Application's command
// line), for Appointments and Applications " - " and the due time without seconds, and " - "
// and the notes when there are any.
QString ComposePageMessage(const CToDoItem& item);

// Appends the item's page text and then its pager id to the application's page queue, unless a
// string equal to that text is queued already. Answers whether the pair was appended (false
// also without an application).
bool QueuePage(const CToDoItem& item);
