#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

// How the registration documents of a person are compared with those listed in
// the directory of transit participants.
enum TRegDocsCheckingType { dctExactly, dctNotLessThanListed, dctAnyOfListed, dctNoChecking };

// A registration document of a person; a null RegDate is no date.
struct TRegDoc
{
    QString DocType;
    QString RegNum;
    QString RegSer;
    QDateTime RegDate;
    // The work mark of a comparison: the document is paired already.
    bool GPFlag = false;

    // True when each of this entry's type, number and series is empty or equal to
    // the document's (letter case counts) and its date is none or the document's.
    bool Matches(const TRegDoc& ARegDoc) const;
};

// The registration documents of a person, in their order.
class TRegDocs
{
public:
    void Add(const TRegDoc& ARegDoc);
    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    const TRegDoc& Items(int index) const { return FItems.at(std::size_t(index)); }

    // The index of the first entry that matches the document, or -1.
    int DocFound(const TRegDoc& ARegDoc) const;
    // This list (the directory's) compared with the documents read from the XML,
    // whose empty values act as wildcards: dctExactly both lists are as long and
    // every listed document is paired with a document of its own; dctNotLessThanListed
    // every listed document is found; dctAnyOfListed one is (none for an empty list);
    // dctNoChecking always. The work marks of both lists are cleared first.
    bool IsEqualTo(TRegDocs& ARegDocs, TRegDocsCheckingType ACheckingType);

private:
    void ClearMarks();
    // Pairs the listed document with a document of the other list that matches it
    // and is not paired yet, or frees one by pairing its partner elsewhere.
    bool Pair(int listed, TRegDocs& ARegDocs, std::vector<int>& partnerOf, std::vector<bool>& tried);

    std::vector<TRegDoc> FItems;
};
