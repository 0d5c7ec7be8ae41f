#pragma once

#include <QList>
#include <QString>

#include <array>

// The additional-information column of the orders (add_info) as the frames
// that edit it structure it: the text of the counterparty orders (a
// questionnaire code, a BIC, a guaranteed-delivery mark), the tagged text of
// payment destination "08" (nine values, each "//tag/value") and the rules
// that text must obey. Plain functions: the frames only bind them.

// --- questionnaire code, BIC and guaranteed-delivery mark ---

struct TAddInfoCounterparty
{
    QString code;
    QString bic;
    bool gtdl = false;
};

// The code, then "/BIC/" and the BIC when the trimmed BIC is not empty (the
// BIC as given), then "/GTDL/" when the mark is set; nothing in between.
QString AssembleAddInfo(const TAddInfoCounterparty& parts);
// The code is the text before the first of "/BIC/" and "/GTDL/" (the whole
// text when neither occurs); the BIC is the text after "/BIC/" up to
// "/GTDL/" when the mark follows it, else to the end; the mark is set when
// "/GTDL/" occurs anywhere. So a mark written before the BIC costs the BIC
// nothing.
TAddInfoCounterparty DisassembleAddInfo(const QString& text);

// --- tagged text of destination "08" ---

// The values in the order they are written.
enum TAddInfoField { aifPerson, aifPersonType, aifDocNum, aifDocPart, aifAO, aifAP, aifOB, aifIP, aifBase, aifCount };
using TAddInfoFields = std::array<QString, aifCount>;

// The tag of the value: "name", "tp", "dnum", "snum", "AO", "AP", "OB", "IP", "BASE".
QString AddInfoTag(TAddInfoField field);
// The caption of the value's edit, as the error texts name it.
QString AddInfoCaption(TAddInfoField field);
// The person types the "tp" tag may carry: "S", "D" and "L".
bool IsAddInfoPersonType(const QString& value);

// "//" + tag + "/" + trimmed value for every value whose trimmed text is not
// empty, in field order; empty values add nothing.
QString ComposeAddInfo(const TAddInfoFields& values);
// Every "///" read as "/" and a line break, then every "//" as a line break;
// each line is a tag, "/" and a value (split at the first "/"; tags compared
// without regard to case, the first line of a tag counts). Values without a
// line are empty; "tp" is kept only when it is one of the person types.
TAddInfoFields ParseAddInfo(const QString& text);

// --- the plain memo and the length limit ---

// The memo's lines as one text, each followed by a carriage return and a
// line feed (an empty memo has no line; a closing line break opens none).
QString MemoLinesText(const QString& memoText);

// What add_info holds at most.
constexpr int kAddInfoMaxLength = 254;
// Empty when the text fits the column, else the error naming how many
// characters are too many (the text begins with a carriage return).
QString AddInfoLengthError(const QString& storedText);

// --- the rules of destination "08" ---

// One error of the rules: its text and the value whose edit is at fault.
struct TAddInfoError
{
    QString text;
    TAddInfoField field;

    bool operator==(const TAddInfoError&) const = default;
};

// The errors of the values for the security group (its code and name, as the
// destination checker gives them): the person, its type and the document
// number are required; at least one quantity must be given, a quantity the
// group excludes must stay empty, none may be negative and one allowed by the
// group must be above zero. The quantities are decimal texts with the
// program's separator; a text that is no number counts as zero.
QList<TAddInfoError> AddInfoDestination08Errors(const TAddInfoFields& values, const QString& group,
                                                const QString& groupName);
