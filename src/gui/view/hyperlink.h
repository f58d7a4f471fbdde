#pragma once

#include <QColor>
#include <QCursor>
#include <QLabel>
#include <QUrl>

#include <functional>

// A static text that behaves as a link: drawn in the link colour (the visited colour once a
// click opened it), underlined, with a tip showing the address; a click opens the address on
// the desktop.
class CHyperLink : public QLabel {
    Q_OBJECT
public:
    explicit CHyperLink(const QString& text = QString(), QWidget* parent = nullptr);

    void SetURL(const QString& url);
    QString URL() const { return m_url; }
    void SetColours(const QColor& link, const QColor& visited);
    QColor LinkColour() const { return m_link; }
    QColor VisitedColour() const { return m_visitedColour; }
    void SetVisited(bool visited);
    bool IsVisited() const { return m_visited; }
    void SetUnderline(bool underline);
    bool IsUnderlined() const { return m_underline; }
    void SetFitToText(bool fit);
    void SetLinkCursor(const QCursor& cursor);

    // Opens `url`; answers a result in the old codes: above 32 on success, else the error
    // (2 file not found, 31 no application associated, ...).
    int GotoURL(const QString& url);
    // The message for a failed result: "Unable to open hyperlink:\n\n" and the text for it.
    static QString ErrorText(int result);

    // How addresses are opened; the default asks the desktop. Tests set their own, answering
    // the result code.
    using Opener = std::function<int(const QUrl&)>;
    static void SetOpener(Opener opener);

    // Clicks the link as the mouse does.
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Attach();
    void FitToText();
    void UpdateTip();

    QString m_url;
    QColor m_link{0, 0, 238};
    QColor m_visitedColour{85, 26, 139};
    bool m_visited = false;
    bool m_underline = true;
    bool m_fitToText = true;
};
