#pragma once

#include <QDialog>
#include <QWidget>

#include <cstdint>

class QTabWidget;

// The placement and context help that every dialog, property sheet and page of the program
// shares. Controls carry their identifier (the what's-this number) as a property.

// Sets and reads the identifier of a control (0 when it has none).
void SetControlId(QWidget* control, int id);
int ControlId(const QWidget* control);

// Centres `window` over `over` (the main window when null); on the screen instead when the
// main window is minimised or hidden in the notification area, or there is none.
void CenterOverMainWindow(QWidget* window, QWidget* over = nullptr);

// What's-this help for one control: nothing for the identifiers of OK, Cancel, the Help
// buttons, a sheet's Apply button and its tab strip; otherwise the pop-up topic 0x80000000 plus
// the identifier. Answers whether a topic was asked for. A control without an identifier asks
// nothing.
bool ControlHelp(const QWidget* control);
// Whether a control with identifier `id` has a what's-this topic of its own (not 0, OK, Cancel,
// the Help buttons, a sheet's Apply button or its tab strip).
bool HasControlHelp(int id);

class CDialogBase : public QDialog {
    Q_OBJECT
public:
    // `templateId` is the dialog's resource number; its help topic is 0x20000 plus it.
    CDialogBase(unsigned templateId, QWidget* parent = nullptr);

    unsigned TemplateId() const { return m_templateId; }
    // The dialog's own help topic (Help buttons 9 and 1038, command 57670).
    virtual void OnHelp();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Connects a Help button (identifier 9 or 1038) to OnHelp.
    void AddHelpButton(class QAbstractButton* button, int id = 9);

private:
    unsigned m_templateId;
    bool m_placed = false;
};

class CPropertyPageBase : public QWidget {
    Q_OBJECT
public:
    // `captionId` 0 keeps the caption given by the page itself.
    CPropertyPageBase(unsigned templateId, unsigned captionId = 0, QWidget* parent = nullptr);
    unsigned TemplateId() const { return m_templateId; }
    unsigned CaptionId() const { return m_captionId; }
    virtual void OnHelp();

protected:
    bool event(QEvent* event) override;

private:
    unsigned m_templateId;
    unsigned m_captionId;
};

// A sheet: a dialog with a tab strip of pages. It has no Help button of its own, offers the
// caption's what's-this button, and sends help to the page in front.
class CPropertySheetBase : public QDialog {
    Q_OBJECT
public:
    explicit CPropertySheetBase(const QString& caption, QWidget* parent = nullptr);
    void AddPage(CPropertyPageBase* page, const QString& caption);
    CPropertyPageBase* ActivePage() const;
    QTabWidget* Tabs() const { return m_tabs; }
    void OnHelp();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTabWidget* m_tabs;
    bool m_placed = false;
};
