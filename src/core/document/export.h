#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class CToDoDoc;

// What the next save of a list writes (CToDoDoc::m_nSaveType), and the file types of Save As in
// the order of its filter string.
enum : int { SAVE_LIST_FILE = 1, SAVE_TEXT = 2, SAVE_DELIMITED = 3, SAVE_ICALENDAR = 4 };

// The text (SAVE_TEXT) or comma-separated (SAVE_DELIMITED) export of `list`, in UTF-8: every item
// of the master list, in list order, that is neither Deleted nor a placeholder. Text: each item's
// text form followed by "\r\n", so that an empty line separates the items. Comma-separated: the
// header line (string 35116), then each item's comma-separated line. SAVE_ICALENDAR: the
// iCalendar form (icalendar.h). `itemCount`, when given, receives the number of items written.
// Any other save type gives an empty result.
QByteArray BuildExport(const CToDoDoc& list, int saveType, int* itemCount = nullptr);

// The same export given to `sink` as it is made, in pieces (the text forms: one an item, the
// comma-separated header line with the first; iCalendar: whole), and nothing at all when no item
// is exported. Answers the number of items.
using ExportSink = std::function<void(const QByteArray& piece)>;
int WriteExportPieces(const CToDoDoc& list, int saveType, const ExportSink& sink);

enum class ExportResult {
    written,
    empty,  // no item to write: no file was created or touched
    failed, // reported to the person; an existing file at the path is as it was
};

// Writes the export of `list` as the whole new content of `path` (temporary file, flush, rename).
// An existing file that is write-protected, or that is a list held open by this or another
// program, is not replaced. A failure goes through the file-error report (message 61697).
ExportResult ExportList(const CToDoDoc& list, const QString& path, int saveType);

// The file types of Save As, in the resource form "Description|*.ext|...||": those of string
// 35102 (list file, text, comma-separated), then iCalendar (string 35108); the one list of them.
// Type n (SAVE_LIST_FILE = 1, ...) is the n-th entry.
QString SaveAsFilter();
// The extension of type `saveType` (".td2", ".txt", ".csv"), from its pattern in SaveAsFilter;
// empty for a type the filter does not hold.
QString SaveTypeExtension(int saveType);

// The file name Save As proposes for a list titled `title`: the title cut at " [*]" and at the
// first of  : * ? " < > | / \  , then ".td2".
QString ProposedSaveAsName(const QString& title);

// The path chosen in Save As, completed with the extension of `saveType` (SaveTypeExtension; a
// list file's for an unknown type) when its file name has none.
QString PathWithDefaultExtension(const QString& path, int saveType);

// The Save As command (57604) of `list`. Nothing while a save runs. With the user filter active
// it asks (message 62223) whether to save only the filtered list; on Yes the whole list is saved
// under its own path first. Then the person chooses a path and a type through the user
// interface's AskSaveAsPath, which sets `list.m_nSaveType` (SAVE_LIST_FILE, SAVE_TEXT or
// SAVE_DELIMITED or SAVE_ICALENDAR) and completes the path with PathWithDefaultExtension. For "only
// the filtered list" the master list holds just the items of the view list while the file is
// written; it gets all its items back afterwards unless a list file was written and the list now is
// that file, when the items outside the view are destroyed. An export never changes the list's
// path, title or modified state. A failed save writes "Warning: File save-as failed." to the log.
// At the end a filtered-only Save As switches the filter off, also after a cancel.
void SaveListAs(CToDoDoc& list);
