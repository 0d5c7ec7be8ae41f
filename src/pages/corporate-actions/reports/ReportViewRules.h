#pragma once

#include <QByteArray>
#include <QChar>
#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// What the viewers of received reports decide, apart from their windows: which
// generation of print form a report folder calls for, the fields and values of
// the grid viewer's view table, its captions, its row colours and its order.

// --- the print-form generation ---

// The generations of print forms: the older print engine's and the newer one's.
constexpr int kOlderReportGeneration = 6;
constexpr int kNewerReportGeneration = 11;

// True when some byte of the 8-bit text is a Cyrillic letter of CP866 other
// than its first one (0x80) and no Cyrillic letter of Windows-1251: the bytes
// 0x81-0xA7 and 0xA9-0xAF.
bool HasOemText(const QByteArray& text);
// The generation the header table "reporth.dbf" at the path calls for: 11
// when its field version_cr of the first row is "11"; else, with force, 11
// unless a field of the first row holds CP866 text; 6 otherwise, and when the
// file is missing, empty or unreadable.
int GetReportCrystalVersion(const QString& reportHeaderPath, bool force);
// Whether the newer generation shows the report (forced, or the folder's own).
bool UsesNewerGeneration(int version, bool force);
// Whether the folder's tables are converted from CP866 first: the newer
// generation forced onto a folder of the older one.
bool NeedsAnsiConversion(int version, bool force);

// --- the grid viewer's modes and view table ---

// The modes of the grid viewer, stored as 0, 1, 2 in its settings' names.
enum TReportType { rtIS401, rtIS411, rtNetto };

// The mode of a report form ("IS401", "IS411", "MS140"); false for another form.
bool ReportTypeOfForm(const QString& outForm, TReportType& type);
// The source table of the mode's rows ("sttds.dbf", "oprp.dbf", "clirtr.dbf").
QString ReportSourceTable(TReportType type);
// The field definitions the view table adds to its source's fields.
QStringList ReportViewAddedFields(TReportType type);
// The view table's file in the report folder.
inline const char* kReportViewTable = "rep.dbf";

// The decimal separator of the user's locale.
QString LocaleDecimalSeparator();
// A text amount as a number the locale reads: blanks removed, "." replaced by
// the decimal separator.
QString NormalizeAmount(const QString& text, const QString& decimalSeparator = LocaleDecimalSeparator());
// SECTION_CD: the section's code, with its identifier in brackets when the
// source has the field SECTION_ID.
QString SectionCaption(const QString& sectionCode, const QString& sectionId, bool hasSectionId);
// BASE_ON: the counterparty's order and date, then the counter-order's after "; ".
QString BaseOnText(const QString& contragent, const QString& createDate, const QString& cvitContr,
                   const QString& cvitCreate);
// SNAME: the short name, with the name's addition after a blank when there is one.
QString ShortNameText(const QString& shortName, const QString& nameAddition);
// OPERDAY_DT: "DD.MM.YYYY" of the day and the time after a blank; empty without a day.
QString OperDayText(const QDate& operDay, const QString& time);
// A date field's value as the view table's texts hold it ("DD.MM.YYYY").
QString ReportDateText(const QVariant& value);

// --- captions ---

inline const char* kNettoCaption = "Перевод по результатам торговой сессии";
inline const char* kReportPreviewTitle = "Отчет об исполнении/неисполнении поручения депо";
inline const char* kIS4A1Caption = " Отчет об остатках ценных бумаг на счетах депо доверительных управляющих";
inline const char* kIS4A1AggregateCaption = "Агрегированные данные по выпускам ценных бумаг";

// "Отчет/Выписка по счету <account> на <date in words>г."
QString IS401Caption(const QString& account, const QDate& endDate);
// "Отчет об операциях по счету <account> с <date> <time> по <date> <time>".
QString IS411Caption(const QString& account, const QDate& startDate, const QString& startTime,
                     const QDate& endDate, const QString& endTime);

// --- columns ---

struct TReportColumn
{
    const char* field;
    const char* caption;
    bool groupable = true;
    bool visible = true;
    bool rightAligned = false;
};

// The mode's key field and its columns, in the order shown.
const char* ReportKeyField(TReportType type);
const std::vector<TReportColumn>& ReportColumns(TReportType type);
// The name of the mode's settings: the form's name followed by the mode's number.
QString ReportSettingsName(const QString& formName, TReportType type);

// --- colours and order ---

// The IS411 rows' colours.
struct TReportColours
{
    QColor positive = QColor(254, 187, 175);
    QColor negative = QColor(212, 213, 255);
    QColor rest = QColor(254, 255, 255);
};
enum class TRowTone { None, Positive, Negative, Rest };
// An operation number holding ". ост" (an incoming or outgoing balance) is a
// rest row; otherwise the quantity's first character decides: "-" negative,
// a digit positive, anything else no colour.
TRowTone IS411RowTone(const QString& operationNumber, const QString& quantity);
QColor ToneColour(TRowTone tone, const TReportColours& colours);
// A chosen colour as it is kept: pure white becomes RGB(254, 255, 255), which
// the grid does not take for "no colour".
QColor StoredColour(const QColor& colour);

// The fields whose texts are ordered as decimal numbers (BALANCE_TU, SEQ_AMO).
bool IsDecimalOrderField(const QString& fieldName);
// Compares two amount texts as decimals (blanks ignored, "." or "," as the
// separator); texts that are no numbers compare as texts. <0, 0 or >0.
int CompareAmountTexts(const QString& a, const QString& b);

// IS401: whether groups by these fields show the sum of their holdings (a
// group by a security, its short name or its registration number).
bool SumsGroupAmounts(TReportType type, const QStringList& groupFields);

// --- the trading session's reports ---

// The query of the day's MS140 reports of the trading system and depository,
// newest per number; with allOfDay off only the current report's. Its
// parameters P0 ... are SessionReportsParams'.
QString SessionReportsSql(bool allOfDay);
QVariantList SessionReportsParams(bool allOfDay, int docId, const QString& tradeSystem, const QString& depository,
                                  const QDate& tradeDate);
