#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>

class QWidget;

// Context help: the program's HTML help pages, shipped as resources and opened by the desktop's
// browser at the anchor of a context number. Pop-up topics are shown as a what's-this bubble.
namespace Help {

// Context numbers.
constexpr uint32_t kMainTopic = 190240; // the main window (and a list window's empty space)
constexpr uint32_t kDateNodeTopic = 190241;
constexpr uint32_t kItemTopicBase = 190242;    // + item kind 0..3
constexpr uint32_t kDialogBase = 0x20000;      // + dialog template number
constexpr uint32_t kControlBase = 0x80000000u; // + control identifier
constexpr uint32_t kCommandBase = 0x10000;     // + command identifier

// What the help filter makes of a request: the topic to show, and whether as a pop-up.
struct Request {
    uint32_t context;
    bool popup;
};
// The help filter: the topics of resources 2, 3 and 6 (0x20002, 0x20003, 0x20006) become the
// main topic; afterwards a negative context (as a signed number) or one in the command range
// (bits 16 to 19 equal 1) is shown as a pop-up. `popup` is what the caller asked for.
Request Filter(uint32_t context, bool popup);

// The page and anchor that hold `context`: always a page of the help folder (the contents page
// for a context no page names).
QUrl TopicUrl(uint32_t context);
// The text of a pop-up topic, or empty when the pages hold none for it.
QString PopupText(uint32_t context);

// Runs a request through the filter and shows it: a page in the browser, or a pop-up near
// `near` (the cursor's position when null). Answers whether something was shown.
bool ShowTopic(uint32_t context, QWidget* near = nullptr);
bool ShowPopup(uint32_t context, QWidget* near = nullptr);
// The contents page and the keyword search.
bool ShowContents();
bool ShowSearch();

// How pages are opened; the default asks the desktop (QDesktopServices). Tests set their own.
using Opener = std::function<bool(const QUrl&)>;
void SetOpener(Opener opener);
// How pop-up texts are shown; the default is a what's-this bubble.
using PopupShower = std::function<void(const QString& text, QWidget* near)>;
void SetPopupShower(PopupShower shower);

} // namespace Help
