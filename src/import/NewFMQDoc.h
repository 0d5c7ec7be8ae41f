#pragma once

#include "documents/transit/TranzitUtils.h"

#include <QDate>
#include <QString>

// What the dialog of a new transit order to the bank edition's depository
// decides apart from its widgets: the recipients it presets, the types it
// lists, the fields it checks and the rows it writes on OK.
class TNewFMQDoc
{
public:
    // The transit participant registered as the FMQ distribution centre;
    // empty unless exactly one is.
    static QString FMQRecipient();
    // The transit participants the recipient is chosen among.
    static QString RecipientSql();
    // The final recipient's choice once it is entered: the participants
    // that are distribution centres.
    static QString FinalRecipientSql();
    // The active transit types of the kind the login user may make: code, name.
    static QString TypeListSql(TTranzitDocType kind);

    // Takes the next number of TRZT_NUM; the date is today.
    void Start();
    const QString& Number() const { return FNumber; }
    QDate Date() const { return FDate; }
    // Gives the number shown (the one taken unless the user changed it) back
    // to TRZT_NUM while it is still the counter's last.
    void RollBackCount(const QString& shownNumber);

    // The reasons the fields cannot make a document, each followed by CR LF;
    // empty when they can.
    static QString CheckFMQFields(const QString& recipient, const QString& finalRecipient, bool typeFound);

    // The TRANZIT document numbered number (EDIT, unread, made by the user) dated date with
    // its current version for the type, from the own participant to the
    // recipient, with the final recipient, in one transaction; raises leaving
    // nothing (a type without an active descriptor too).
    void CreateFMQDocument(const QString& number, const QString& orderType, const QDate& date, const QString& recipient,
                           const QString& finalRecipient);
    int DocId() const { return FDocId; }
    int TranzitDocId() const { return FTranzitDocId; }

private:
    QString FNumber;
    QDate FDate;
    int FDocId = -1;
    int FTranzitDocId = -1;
};
