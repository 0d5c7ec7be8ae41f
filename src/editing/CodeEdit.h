#pragma once

#include "coreui/ControlUtils.h"
#include "editing/controls/EditControl.h"
#include "editing/controls/FieldLink.h"

#include <QLineEdit>
#include <QString>
#include <QStringList>

class QToolButton;

// The code-lookup edit: a code typed or chosen from the rows of its directory
// statement (first column the code, second its name), the name shown next
// to it, and a text for a code that is not found.
class TCodeEdit : public QWidget, public IEditControl
{
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TCodeEdit(QWidget* parent = nullptr);

    QString SQLText() const { return m_sql; }
    void SetSQLText(const QString& sql) { m_sql = sql; }
    QString DialogCaption;
    // Column captions of the selection dialog: code, name.
    QStringList Columns;
    QString NotFoundText;
    void SetMaxLength(int length);

    QString Text() const;
    void SetText(const QString& code);
    // True when the code is a row of the directory; its name into name.
    bool Find(QString* name = nullptr) const;
    QLineEdit* Edit() const { return m_edit; }
    // Read-only: the code cannot be typed nor chosen.
    bool ReadOnly() const { return m_edit->isReadOnly(); }
    void SetReadOnly(bool readOnly);

    QString ShownText() const override { return m_edit->text(); }
    void ClearShown() override { m_edit->clear(); }

signals:
    // The user left the edit or chose a code.
    void CodeExit();
    void Entered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Choose();

    QLineEdit* m_edit = nullptr;
    QToolButton* m_button = nullptr;
    QString m_sql;
};

// The code edit over a field of a dataset: it shows the field's text and
// writes the code back when the user leaves the edit or chooses a code. Its
// required mark is its own flag, which paints the edit.
class TDBCodeEdit : public TCodeEdit, public TFieldDataControl
{
    Q_OBJECT

public:
    explicit TDBCodeEdit(QWidget* parent = nullptr);
    ~TDBCodeEdit() override;

    // Shows the field's text again.
    void DataChange() override;

    bool Required() const { return m_required; }
    void SetRequired(bool required);

    TRequiredMark RequiredMark() const override { return TRequiredMark::Flag; }
    void SetRequiredFlag(bool required) override { SetRequired(required); }
    void ClearShown() override {}
    bool SetOnChange(std::function<void()> handler) override;

private:
    void Write();

    bool m_required = false;
    std::function<void()> m_onChange;
};
