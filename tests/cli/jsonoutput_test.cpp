// show --json and agenda --json are written piece by piece; the bytes must be those of the whole
// QJsonDocument that the commands used to build (kept here as the reference).
#include "agendaview.h"
#include "jsonform.h"
#include "jsonoutput.h"
#include "testenv.h"

#include "document/listfile.h"
#include "document/listfont.h"
#include "document/tododoc.h"
#include "view/viewfilter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

// What `write` puts on a stream.
QByteArray Captured(const std::function<void(std::FILE*)>& write) {
    char* buffer = nullptr;
    size_t size = 0;
    // open_memstream brings buffer and size up to date only on a flush or close, so the stream is
    // closed before the bytes are copied. The buffer then belongs to the caller, hence the free
    // after the copy.
    std::FILE* out = open_memstream(&buffer, &size);
    write(out);
    std::fclose(out);
    QByteArray bytes(buffer, qsizetype(size));
    std::free(buffer);
    return bytes;
}

// Texts that make the writer escape: quotes, backslashes, every control character, characters
// outside ASCII and outside the basic plane, a lone surrogate, an empty text.
QString AwkwardText(std::mt19937& rng) {
    static const QString pieces[] = {
        QStringLiteral("plain words"),  QStringLiteral("\"quoted\""),
        QStringLiteral("back\\slash/"), QStringLiteral("line\r\nbreak\ttab"),
        QStringLiteral("Grüße, €"),     QString::fromUtf8("\xf0\x9f\x93\x85 calendar"),
        QString(QChar(0xD800)),         QString(),
        QStringLiteral("\u2028\u007f"),
    };
    QString text;
    // Draws 0 to 3 pieces, and a piece can itself be empty, so empty texts turn up among the
    // longer ones.
    for (unsigned n = rng() % 4; n > 0; --n)
        text += pieces[rng() % std::size(pieces)];
    // About half the texts end in one extra character from U+0000 to U+001F, so a NUL can stand
    // inside a text.
    for (unsigned n = rng() % 2; n > 0; --n)
        text += QChar(char16_t(rng() % 0x20));
    return text;
}

// Each draw advances the shared generator, so adding, removing or reordering a field here changes
// the later fields and all the items that follow.
std::unique_ptr<CToDoItem> AwkwardItem(std::mt19937& rng, CTimeStamp today) {
    auto item = std::make_unique<CToDoItem>();
    item->m_wType = static_cast<uint16_t>(rng() % 4);
    // About one item in eight has the due date 0. The others fall from ten days before today to
    // ten days after: a draw of 0 gives -10, a draw of 20 gives +10. The cast to int comes before
    // the subtraction because the generator's unsigned result would wrap below zero.
    item->m_DueDate = rng() % 8 == 0
                          ? CTimeStamp(0)
                          : DateAtNoon(today + CTimeInterval(int(rng() % 21) - 10, 0, 0, 0));
    item->m_DueTime = CTimeInterval(0, int(rng() % 24), int(rng() % 60), 0);
    // Ranges from -100 to 7099, so negative durations reach the writer too.
    item->m_Duration = CTimeInterval(int32_t(rng() % 7200) - 100);
    item->m_wPriority = static_cast<uint16_t>(rng() % 5);
    item->m_Status = static_cast<uint16_t>(rng() % 0x40);
    item->m_wChainID = static_cast<uint16_t>(rng());
    item->m_CreationDateTime = CTimeStamp(int32_t(rng()));
    item->m_szDescription = AwkwardText(rng);
    item->m_szDetails = AwkwardText(rng);
    item->SetPagerID(AwkwardText(rng));
    item->SetEmailTo(AwkwardText(rng));
    for (unsigned n = rng() % 3; n > 0; --n)
        item->m_Keywords << AwkwardText(rng);
    return item;
}

// The former show --json: one document of the whole list.
QByteArray ListDocument(const CListHeader* header, const CListFont* font, const CViewFilter* filter,
                        const std::vector<std::unique_ptr<CToDoItem>>& items) {
    // QJsonObject keeps its keys sorted, so the order of these assignments does not matter: the
    // text comes out as filter, font, header, items. A writer that goes piece by piece has to put
    // them out in that order itself.
    QJsonObject out;
    // A default QJsonValue is null, so an absent record still appears as a key with the value null
    // instead of being left out.
    out[QStringLiteral("header")] = header ? QJsonValue(HeaderToJson(*header)) : QJsonValue();
    out[QStringLiteral("font")] = font ? QJsonValue(FontToJson(*font)) : QJsonValue();
    out[QStringLiteral("filter")] = filter ? QJsonValue(FilterToJson(*filter)) : QJsonValue();
    QJsonArray array;
    for (const auto& item : items)
        array.append(ItemToJson(*item));
    out[QStringLiteral("items")] = array;
    // The compact form has no line end of its own, so it is added here and belongs to the bytes
    // compared.
    return QJsonDocument(out).toJson(QJsonDocument::Compact) + '\n';
}

// The former agenda --json.
QByteArray AgendaDocument(const CAgendaView& view) {
    QJsonArray nodes;
    for (const CDateNode& node : view.Nodes()) {
        QJsonArray items;
        for (const CItemNode& item : node.items) {
            // Sorted by key like the outer objects: carried, item, picture, stateMark, text.
            QJsonObject o;
            o[QStringLiteral("text")] = item.text;
            o[QStringLiteral("picture")] = item.picture;
            o[QStringLiteral("stateMark")] = item.stateMark;
            o[QStringLiteral("carried")] = item.carried;
            o[QStringLiteral("item")] = ItemToJson(*item.item, true);
            items.append(o);
        }
        QJsonObject o;
        o[QStringLiteral("date")] = node.day.GetTime();
        o[QStringLiteral("text")] = node.text;
        o[QStringLiteral("bold")] = node.bold;
        o[QStringLiteral("picture")] = node.picture;
        o[QStringLiteral("items")] = items;
        nodes.append(o);
    }
    QJsonObject root;
    // Depends on the clock at the time of the call. The fixture fixes the local time, so midnight
    // cannot fall between the streamed form and this one.
    root[QStringLiteral("today")] = Today().GetTime();
    root[QStringLiteral("nodes")] = nodes;
    return QJsonDocument(root).toJson(QJsonDocument::Compact) + '\n';
}

class JsonOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
        // The fixed seed makes a build produce the same 400 items in each run, so a mismatch can
        // be reproduced.
        std::mt19937 rng(19);
        for (int i = 0; i < 400; ++i)
            items.push_back(AwkwardItem(rng, Today()));
        header.m_rcWindow[0] = -12;
        header.m_rcWindow[2] = 640;
        // The face name carries quotes and a backslash and is padded with NUL bytes to the full
        // width of the field.
        font.faceBytes =
            QByteArray("Face \"with\" \\quotes").leftJustified(CListFont::kFaceBytes, '\0');
        font.height = -20;
        filter.m_szString = QStringLiteral("needle\\");
        // The second keyword is empty, so the filter's list holds an empty string next to a plain
        // one.
        filter.m_Keywords << QStringLiteral("Home") << QString();
    }
    // Hands the items over by index through a callback that refers to the fixture's vector, so the
    // vector must not change while the list is being written.
    QByteArray Streamed(const CListHeader* h, const CListFont* f, const CViewFilter* v) {
        return Captured([&](std::FILE* out) {
            WriteListJson(out, h, f, v, int(items.size()),
                          [this](int i) -> const CToDoItem& { return *items[size_t(i)]; });
        });
    }

    std::vector<std::unique_ptr<CToDoItem>> items;
    CListHeader header;
    CListFont font;
    CViewFilter filter;
};

TEST_F(JsonOutputTest, ShowWritesTheBytesOfTheWholeDocument) {
    struct Case {
        const char* name;
        bool header, font, filter;
    };
    const Case cases[] = {
        {"a list with its filter record", true, true, true},
        {"a list without a filter record", true, true, false},
        {"a 1.0 list", false, false, false},
    };
    for (const Case& c : cases) {
        // A null pointer stands for a record the list does not have; both writers get the same
        // three pointers.
        const CListHeader* h = c.header ? &header : nullptr;
        const CListFont* f = c.font ? &font : nullptr;
        const CViewFilter* v = c.filter ? &filter : nullptr;
        EXPECT_EQ(Streamed(h, f, v), ListDocument(h, f, v, items)) << c.name;
    }
    // Comes last because the cases above need the items. The size is now 0, so the callback has no
    // valid index and the items must come out as an empty array.
    items.clear();
    EXPECT_EQ(Streamed(&header, &font, nullptr), ListDocument(&header, &font, nullptr, items))
        << "a list without items";
}

TEST_F(JsonOutputTest, AgendaWritesTheBytesOfTheWholeDocument) {
    struct Case {
        const char* name;
        int days;
        bool entire;
    };
    const Case cases[] = {
        {"one week", 7, false},
        {"one day", 1, false},
        {"the entire list", 7, true},
    };
    // Each case builds a new document from copies, since AddItem takes over the item it is given
    // and the fixture's items are needed again for the next case.
    for (const Case& c : cases) {
        CToDoDoc list;
        for (const auto& item : items)
            list.AddItem(std::make_unique<CToDoItem>(*item), false);
        // Set before the view is attached and refreshed, so that the days are built with this
        // case's number.
        TestEnv::App().Preferences().DaysDisplayed = c.days;
        list.DefaultFilter().Reset();
        CAgendaView view;
        list.AttachView(&view);
        list.RefreshView();
        if (c.entire) {
            list.UserFilter().m_fEntireDatabase = 1;
            list.OnFilteredList();
        }
        view.RunPosted();
        // Without any day both writers would agree on an empty array, and the case would prove
        // nothing about days and items.
        ASSERT_FALSE(view.Nodes().empty()) << c.name;
        EXPECT_EQ(Captured([&view](std::FILE* out) { WriteAgendaJson(out, view); }),
                  AgendaDocument(view))
            << c.name;
        // The view is declared after the document and so is destroyed first; detaching it keeps
        // the document from holding a pointer to a view that is gone.
        list.AttachView(nullptr);
    }
    // Never attached to a document, so it covers the form with an empty array of nodes.
    CAgendaView empty;
    EXPECT_EQ(Captured([&empty](std::FILE* out) { WriteAgendaJson(out, empty); }),
              AgendaDocument(empty))
        << "no days";
}

} // namespace
