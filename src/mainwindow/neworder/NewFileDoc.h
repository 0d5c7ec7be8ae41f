#pragma once

#include <QDate>
#include <QString>

// What the new file document dialog does apart from its widgets: the number
// and date it offers, the types it lists, the rows it writes on OK and how
// they are undone.
class TNewFileDoc
{
public:
    // Takes the next number of FILES_NUM; the date is today.
    void Start();
    const QString& Number() const { return FNumber; }
    QDate Date() const { return FDate; }

    // The active file document types the login user may make: code, name.
    static QString TypeListSql();
    // The first type of that list; empty when there is none.
    static QString FirstType();

    // The FILES document of the type (EDIT, unread, made by the user) with
    // the row tying it to the type's active descriptor, in one transaction;
    // raises leaving nothing (a type without an active descriptor too).
    void Create(const QString& orderType);
    // The new document's id after Create; -1 before.
    int DocId() const { return FDocId; }
    int DescId() const { return FDescId; }

    // Gives the number back to FILES_NUM while it is still the counter's last.
    void RollBackCount();
    // Removes what Create wrote (its tie to the type, then the document from
    // every document table) and gives the number back.
    void Rollback();

private:
    QString FNumber;
    QDate FDate;
    int FDocId = -1;
    int FDescId = -1;
};
