#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

enum class TDocStatus : std::uint8_t;

// One report handed over about an order: where its file was put in REPORTS,
// the order's status then and when it was handed over.
class TReportSection
{
public:
    QString Path;
    QDateTime ProcessingTime;
    TDocStatus OrderStatus{};
};

// The sections of a note, in the order they were added.
class TReportSectionList
{
public:
    // A new empty section.
    TReportSection& Add();
    TReportSection& Add(const QString& path, TDocStatus orderStatus, const QDateTime& processingTime);
    int Count() const { return int(FItems.size()); }
    TReportSection& Items(int index) { return FItems.at(std::size_t(index)); }
    const TReportSection& Items(int index) const { return FItems.at(std::size_t(index)); }

private:
    std::vector<TReportSection> FItems;
};

// The note "toreport.xml" kept beside an order taken from OUTBOX: every report
// about the order that reached the participant's program.
class TOrderReport
{
public:
    TReportSectionList& Reports() { return FReports; }
    const TReportSectionList& Reports() const { return FReports; }

    // A note that cannot be read whole raises: the file does not parse or its
    // root is not ORDER_INFO ("XML версия документа имеет неизвестный фомат!"),
    // or a PROCESSING_TIME is no date-time. Nothing partial is returned.
    static std::unique_ptr<TOrderReport> LoadFromXmlFile(const QString& fileName);
    // Writes the whole note in Windows-1251, replacing the file.
    void SaveToXmlFile(const QString& fileName) const;

private:
    TReportSectionList FReports;
};
