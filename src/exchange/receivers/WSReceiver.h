#pragma once

#include "exchange/receivers/DocReceivers.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>

#include <memory>

class TPackageCollection;
class TPackageItem;

// Takes the packages waiting at the depository's web service, one message
// each: the packages missed on earlier days (table ed_missed_package) and
// those of every day from the start day up to today not processed before.
class TWSReceiver : public TOrderReceiver
{
public:
    TWSReceiver();
    ~TWSReceiver() override;

    // The packages a list request asks for at most; a full page asks again.
    static constexpr int kPageSize = 1000;
    // The first day listed: the day of the last successful import (today
    // without one), not before 14 days back.
    static QDate StartDay(const QDateTime& lastSuccessfulImport, const QDateTime& now);

    void OpenMessages() override;
    int GetMessageCount() override;
    int GetAttachmentCount(int) override { return 1; }
    QString GetAttachmentName(int MessageIndex, int AttachmentIndex) override;
    void SaveAttachment(int MessageIndex, int AttachmentIndex, const QString& TargetPath) override;
    // Advances the sequence id of today's list over the packages processed
    // without a gap, and settles the missed package's row.
    void MarkMessageProcessed(int MessageIndex) override;
    void CloseMessages() override;
    // The package id of the web service.
    QString MessageIdentity(int MessageIndex) override;

    // Where today's list starts next time ("0" after the program starts).
    const QString& LastSequenceId() const { return FLastSequenceId; }

private:
    struct TListed {
        bool today = false;
        bool processed = false;
    };

    void CheckApplicationVersion();
    void ListPackages();
    void ListMissedPackages(const QDate& start);
    void ListDay(const QDate& day, bool today);
    // The whole list of the day from the sequence id on, page by page.
    std::unique_ptr<TPackageCollection> PackageList(const QDate& day, QString lastSequenceId);
    void Keep(const TPackageItem& item, bool today);
    bool AlreadyReceived(const TPackageItem& item);
    // The missed package's rows are settled: it came, or came before.
    void SettleMissed(const QString& hash);

    QString FLastSequenceId = QStringLiteral("0");
    std::unique_ptr<TPackageCollection> FPackageCollection;
    QList<TListed> FListed;
    // The hashes of ed_missed_package, letter case dropped.
    QSet<QString> FMissedHashes;
};
