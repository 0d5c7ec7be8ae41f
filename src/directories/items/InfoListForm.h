#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;

// A small window listing lines under a message, with a link that copies them.
class TInfoListForm : public QDialog
{
    Q_OBJECT

public:
    explicit TInfoListForm(QWidget* parent = nullptr);
    ~TInfoListForm() override;

    QStringList Items() const;
    void SetItems(const QStringList& items);
    QString MessageText() const;
    void SetMessageText(const QString& text);
    // Puts every line on the clipboard, the link blue for a moment.
    void lCopyClick();

    QLabel* lMessage = nullptr;
    QLabel* lCopy = nullptr;
    QListWidget* lbInfoList = nullptr;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
