/*
 * Gives the page-call rules a window. The status object calls the view methods here to fill the
 * fields, set the button and run the one-second timer; the window hands timer ticks, the posted
 * start of a call and each attempt to cancel or close back to it. The person's actions never hide
 * the window directly: that is left to the status object's call of Hide.
 */
#include "notify/pagestatusdlg.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr unsigned kTemplateId = 104;
constexpr int kSecondMs = 1000;
} // namespace

CPageStatusDlg::CPageStatusDlg() : CDialogBase(kTemplateId, nullptr) {
    setModal(false);
    setWindowTitle(tr("Kalvory Page Status"));
    m_timer.setInterval(kSecondMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_status.OnTimer(); });
    setupControls();
    setupLayout();
}

CPageStatusDlg::~CPageStatusDlg() {
    // Members are destroyed in reverse order of declaration, so the timer also goes before the
    // status object that its tick calls.
    m_timer.stop();
}

void CPageStatusDlg::setupControls() {
    for (int id : {int(CPageStatus::IDC_SERVICE), int(CPageStatus::IDC_PAGER_ID),
                   int(CPageStatus::IDC_STATUS)}) {
        auto* field = new QLineEdit(this);
        field->setReadOnly(true);
        field->setFocusPolicy(Qt::ClickFocus); // shown forward, the window selects no text
        SetControlId(field, id);
        // Keyed by control id, so that SetField and FieldText find the line edit the status object
        // means.
        m_fields[id] = field;
    }
    m_message = new QPlainTextEdit(this);
    m_message->setReadOnly(true);
    m_message->setFocusPolicy(Qt::ClickFocus);
    m_message->setFixedHeight(m_message->fontMetrics().lineSpacing() * 4);
    SetControlId(m_message, CPageStatus::IDC_MESSAGE);
    m_cancel = new QPushButton(tr("Cancel Page"), this);
    m_cancel->setEnabled(false);
    // Without auto-default, QDialog does not choose this button for the Enter key.
    m_cancel->setAutoDefault(false);
    SetControlId(m_cancel, 2);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_status.OnCancel(); });
}

void CPageStatusDlg::setupLayout() {
    auto* form = new QFormLayout;
    form->addRow(tr("Service:"), m_fields[CPageStatus::IDC_SERVICE]);
    form->addRow(tr("Pager ID:"), m_fields[CPageStatus::IDC_PAGER_ID]);
    form->addRow(tr("Message:"), m_message);
    form->addRow(tr("Status:"), m_fields[CPageStatus::IDC_STATUS]);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 48);
}

QString CPageStatusDlg::FieldText(int id) const {
    if (id == CPageStatus::IDC_MESSAGE)
        return m_message->toPlainText();
    const auto it = m_fields.find(id);
    return it == m_fields.end() ? QString() : it->second->text();
}

void CPageStatusDlg::accept() {
    // The base class is not called, because it would hide the window while the call may still be
    // running.
    m_status.OnCancel();
}

void CPageStatusDlg::reject() {
    m_status.OnCancel();
}

void CPageStatusDlg::closeEvent(QCloseEvent* event) {
    // Only the timer closes the window.
    event->ignore();
    m_status.OnCancel();
}

void CPageStatusDlg::SetField(int id, const QString& text) {
    // The message is a QPlainTextEdit and so is not in the map of line edits; an id found in
    // neither place is ignored.
    if (id == CPageStatus::IDC_MESSAGE)
        m_message->setPlainText(text);
    else if (const auto it = m_fields.find(id); it != m_fields.end())
        it->second->setText(text);
}

void CPageStatusDlg::SetCancelButton(const QString& text, bool enabled) {
    m_cancel->setText(text);
    m_cancel->setEnabled(enabled);
}

void CPageStatusDlg::EnableCancelButton() {
    m_cancel->setEnabled(true);
}

void CPageStatusDlg::ShowCentered() {
    // The size must be settled first, or the centring would work from the old one.
    adjustSize();
    CenterOverMainWindow(this);
    show();
    raise();
}

void CPageStatusDlg::Hide() {
    hide();
}

void CPageStatusDlg::PostBeginCall() {
    // A zero delay runs BeginCall from the event loop, after the present caller has returned.
    QTimer::singleShot(0, this, [this] { m_status.BeginCall(); });
}

void CPageStatusDlg::StartTimer() {
    m_timer.start();
}

void CPageStatusDlg::StopTimer() {
    m_timer.stop();
}
