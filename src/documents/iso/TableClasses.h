#pragma once

#include "core/orm/CoreTypeInfo.h"

#include <algorithm>
#include <cstddef>
#include <span>

// Classes that differ from their base only in data: which of the base's
// properties they publish, at which XML path, in which column, cut to which
// length. Each is one line naming its table of rows:
//
//     inline constexpr TPropertyRow kCA341BodyRows[] = {
//         {"Reference", "CorpActnInstrStsAdvc/CorpActnGnlInf/CorpActnEvtId", "reference", 35}, ...};
//     using TCA341Body = TTableClass<"TCA341Body", TCorpActionBody, kCA341BodyRows>;
//
// The base declares every property the rows may name (its protected ones are
// published only by the classes that list them).

// A class name as a template argument.
template <std::size_t N>
struct TClassName
{
    char Text[N];
    constexpr TClassName(const char (&text)[N]) { std::copy_n(text, N, Text); }
};

// One published property. Path: its XML path; "-" keeps it out of XML
// (XMLNotMappedAttribute); nullptr gives it no path of its own, so that the
// nearest ancestor declaration's counts. Column: its column; "-" keeps it out
// of the row (NotMappedAttribute); nullptr gives it none of its own. MaxLength:
// the mapper's cut of the column's text, 0 for none.
struct TPropertyRow
{
    const char* Name;
    const char* Path = nullptr;
    const char* Column = nullptr;
    int MaxLength = 0;
};

// The description of a table class: the rows in their order, each the nearest
// ancestor declaration of that name published with the row's attributes;
// EAssertionFailed for a row that names no property of the ancestors.
TRttiClass DescribeTableClass(const QString& name, TRttiClassGetter self, TRttiClassGetter parent,
                              std::function<std::unique_ptr<TOrmObject>()> factory,
                              std::span<const TPropertyRow> rows, TAttributeList classAttributes = {});

template <TClassName Name, class Base, const auto& Rows>
class TTableClass : public Base
{
public:
    using inherited = Base;
    static const TRttiClass& StaticClass()
    {
        static const TRttiClass info = DescribeTableClass(
            QString::fromLatin1(Name.Text), &TTableClass::StaticClass, &Base::StaticClass,
            [] { return std::unique_ptr<TOrmObject>(new TTableClass()); }, std::span<const TPropertyRow>(Rows));
        return info;
    }
    const TRttiClass& ClassType() const override { return StaticClass(); }
};
