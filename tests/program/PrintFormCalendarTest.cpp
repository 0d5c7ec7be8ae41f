// The print form of a credit letter dates the second part of its deal with
// the calendar the program installs.
#include "documents/manager/PrintFormData.h"
#include "program/InstallProgram.h"
#include "xml/XMLDocHelper.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintFormCalendar, ACreditLettersSecondPartIsDatedOnTheNextWeekday)
{
    InstallProgram();
    TXMLDocHelper xml;
    xml.LoadFromString(QStringLiteral("<doc><header><doc_date><date>2024-03-01</date></doc_date></header>"
                                      "<securities><security><scnd_part/></security></securities></doc>"));
    AddPrintNames(xml, QStringLiteral("2201"));
    EXPECT_TRUE(xml.AsString().contains(QStringLiteral("scnd_part_date=\"2024-03-04\""))) << xml.AsString().toStdString();
}

} // namespace
