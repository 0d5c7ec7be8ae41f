#pragma once

#include <QLineEdit>
#include <QString>
#include <QStringList>

class QToolButton;

// The code-lookup edit: a code typed or chosen from the rows of its directory
// statement (first column the code, second its name), the name shown next
// to it, and a text for a code that is not found.
class TCodeEdit : public QWidget
{
    Q_OBJECT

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
