#pragma once

#include "editing/window/BaseOrderView.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class TFiltereddxDBGrid;
class TKVBQuery;

// One journal event of a document: when, by whom and, for a signature, with
// which key.
struct TDocEventInfo
{
    QDateTime Time;
    QString User;
    QString Key;
};

// The text shown when the journal has no such event.
inline const QString kNoEventText = QStringLiteral("<Нет данных>");

// " <time>. Пользователь <user>" (time as "dd.MM.yy hh:mm").
QString DocEventText(const QDateTime& time, const QString& user);
// " <time>. Пользователь <user>. Ключ <key>".
QString DocSignEventText(const TDocEventInfo& event);
// The document's last signature (by journal order) and its last change (by
// time); none when the journal has no such event.
std::optional<TDocEventInfo> LastDocSign(int docId);
std::optional<TDocEventInfo> LastDocChange(int docId);

// The page "Свойства" (editor identifier "history"): who created, last
// changed and signed the document, its state and the history of its
// statuses, read afresh every time the tab is entered. The page has no body
// of its own and changes nothing.
class TOrderHistroryFrame : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    explicit TOrderHistroryFrame(QWidget* parent = nullptr);
    ~TOrderHistroryFrame() override;

    QLineEdit* edCreated() const { return FCreated; }
    QLineEdit* edChanged() const { return FChanged; }
    QLineEdit* edSigned() const { return FSigned; }
    QLineEdit* edState() const { return FState; }
    QPlainTextEdit* mmHistory() const { return FHistory; }
    QGroupBox* gbUnloads() const { return FUnloadsBox; }
    TFiltereddxDBGrid* grdUnloads() const { return FUnloads; }
    TKVBQuery& qryUnloads() const { return *FUnloadsQuery; }

    // Reads the document's journal, state and unloads.
    void OpenBodyOrder(int ADocID) override;
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;
    bool IsModified() override;
    // Reads everything again for the document of the window's parameter
    // "DocID", so that the page is current whenever it is looked at.
    void OnPageEnter() override;

private:
    void OpenUnloads();

    QLineEdit* FCreated = nullptr;
    QLineEdit* FChanged = nullptr;
    QLineEdit* FSigned = nullptr;
    QLineEdit* FState = nullptr;
    QPlainTextEdit* FHistory = nullptr;
    QGroupBox* FUnloadsBox = nullptr;
    TFiltereddxDBGrid* FUnloads = nullptr;
    std::unique_ptr<TKVBQuery> FUnloadsQuery;
};
