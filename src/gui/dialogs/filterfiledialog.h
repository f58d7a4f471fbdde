#pragma once

#include <QFileDialog>
#include <QStringList>

class QAbstractButton;
class QCheckBox;

// The file dialog of Open and Save As: when the person picks another file type, the name typed
// takes that type's extension.
class CFilterFileDialog : public QFileDialog {
    Q_OBJECT
public:
    // `filter` in the resource form "Description|*.ext|Description|*.ext||".
    CFilterFileDialog(bool open, const QString& filter, QWidget* parent = nullptr);

    // The pattern strings of a resource filter, in order ("*.td2", "*.tdo", ...).
    static QStringList Patterns(const QString& filter);
    // The name filters a QFileDialog shows for a resource filter.
    static QStringList NameFilters(const QString& filter);
    // The extension of a whole pattern: from its last dot to its end (".csv" for "*.csv", ".*"
    // for "*.*"); empty when it has no dot.
    static QString PatternExtension(const QString& pattern);
    // `name` with its extension replaced by `extension`, folder and base name kept
    // ("budget.txt" -> "budget.csv", "/lists/budget" -> "/lists/budget.csv").
    static QString ReplaceExtension(const QString& name, const QString& extension);

    // The read-only box of Open.
    void ShowReadOnlyBox(bool show);
    bool ReadOnlyChecked() const;
    // The file-type entry chosen, counted from 1.
    int FilterIndex() const;
    // The text of the file-name field.
    QString FileNameText() const;
    void SetFileNameText(const QString& text);
    // Chooses the file-type entry `filterIndex` (from 1); a name typed without extension gets
    // that type's extension.
    void SelectType(int filterIndex);
    // What a change of the file-type entry does (also called by the dialog itself).
    void OnTypeChange(int filterIndex);
    // The Help button (identifier 1038) shows the topic of Open or of Save As.
    QAbstractButton* HelpButton() const { return m_help; }
    unsigned HelpTemplate() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList m_patterns;
    QStringList m_nameFilters;
    QCheckBox* m_readOnly = nullptr;
    QAbstractButton* m_help = nullptr;
    bool m_placed = false;
};
