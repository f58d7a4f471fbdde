/*
 * Builds the whole About box in its constructor: the product text, the version and date that
 * CVersionInfo supplies, and two links, laid out in a framed grid above an OK button. Nothing
 * changes after that; VersionText and DateText read the two labels back, so what they return is
 * what the user sees.
 */
#include "view/aboutdlg.h"

#include "app/versioninfo.h"
#include "resources/artwork.h"
#include "resources/guistrings.h"
#include "view/hyperlink.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : CDialogBase(100, parent) {
    setWindowTitle(tr("About Kalvory"));

    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap::fromImage(Artwork::ApplicationIcon(48)));
    auto* product = new QLabel(tr("Kalvory 3.0"), this);
    QFont big = product->font();
    big.setBold(true);
    // Scales the dialog's own font, so the name grows with it: 10 points become 13.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    product->setFont(big);
    auto* line =
        new QLabel(tr("A Personal Information Manager. Powerful, yet simple to use."), this);

    const CVersionInfo info;
    QString version, date;
    info.GetFileVersion(version);
    info.GetFileDate(date);
    m_version = new QLabel(version, this);
    SetControlId(m_version, 1004);
    m_date = new QLabel(date, this);
    SetControlId(m_date, 1005);

    // Each link shows and opens its address; visited ones turn red.
    const QCursor linkCursor(QPixmap::fromImage(Artwork::LinkCursor()), 12, 1);
    // One string serves as both the visible text and the address to open, so the two cannot drift
    // apart. The cursor is captured by reference, which holds because the lambda is called only
    // inside this constructor.
    const auto makeLink = [this, &linkCursor](unsigned stringId, int controlId) {
        auto* link = new CHyperLink(GuiString(stringId), this);
        link->SetURL(GuiString(stringId));
        link->SetColours(link->LinkColour(), QColor(255, 0, 0));
        link->SetUnderline(true);
        link->SetLinkCursor(linkCursor);
        SetControlId(link, controlId);
        return link;
    };
    m_web = makeLink(IDS_WEB_ADDRESS, 1002);
    m_mail = makeLink(IDS_MAIL_ADDRESS, 1003);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(frame);
    // The icon spans rows 0 and 1, beside the name and the slogan; the later rows use column 1
    // only and so line up under the name.
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(product, 0, 1);
    grid->addWidget(line, 1, 1);
    const auto labelled = [frame](const QString& label, QLabel* value) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(label, frame));
        row->addWidget(value);
        row->addStretch(1);
        return row;
    };
    grid->addLayout(labelled(tr("Version:"), m_version), 2, 1);
    grid->addLayout(labelled(tr("Date:"), m_date), 3, 1);
    grid->addWidget(m_web, 4, 1, Qt::AlignLeft);
    grid->addWidget(m_mail, 5, 1, Qt::AlignLeft);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(buttons);
    // Ties the window to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString CAboutDlg::VersionText() const {
    return m_version->text();
}
QString CAboutDlg::DateText() const {
    return m_date->text();
}
