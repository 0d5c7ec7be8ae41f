/*
 * Compares two lists of registration documents, the directory's and the one read from a document,
 * under a chosen strictness. IsEqualTo is called on the directory's list and asks the other list's
 * entries whether they match, so an empty value acts as a wildcard only on the side of the
 * document read. The looser ways need just DocFound, while the exact way runs Pair once per listed
 * document and shares one table of partners between the runs.
 */
#include "documents/checks/RegistrarDocRegDocs.h"

#include <algorithm>

namespace {

// The test is one-sided: an empty "mine" accepts whatever "theirs" holds, but an empty "theirs"
// fails against a filled "mine". Swapping the arguments changes the result.
bool EmptyOrEqual(const QString& mine, const QString& theirs)
{
    return mine.isEmpty() || mine == theirs;
}

} // namespace

bool TRegDoc::Matches(const TRegDoc& ARegDoc) const
{
    return EmptyOrEqual(DocType, ARegDoc.DocType) && EmptyOrEqual(RegNum, ARegDoc.RegNum)
           && EmptyOrEqual(RegSer, ARegDoc.RegSer) && (RegDate.isNull() || RegDate == ARegDoc.RegDate);
}

void TRegDocs::Add(const TRegDoc& ARegDoc)
{
    FItems.push_back(ARegDoc);
}

int TRegDocs::DocFound(const TRegDoc& ARegDoc) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Matches(ARegDoc))
            return int(i);
    return -1;
}

void TRegDocs::ClearMarks()
{
    for (TRegDoc& doc : FItems)
        doc.GPFlag = false;
}

// One step of a search for an augmenting path. partnerOf[x] is the index in this list paired with
// entry x of ARegDocs, or -1. Say x0 is blank and x1 has number 5, while the listed numbers are 5
// and 7. Listed 0 takes x0; listed 1 matches only x0, so listed 0 is asked to move, takes x1, and
// x0 goes to listed 1.
bool TRegDocs::Pair(int listed, TRegDocs& ARegDocs, std::vector<int>& partnerOf, std::vector<bool>& tried)
{
    for (std::size_t x = 0; x < ARegDocs.FItems.size(); ++x) {
        if (tried[x] || !ARegDocs.FItems[x].Matches(FItems[std::size_t(listed)]))
            continue;
        // Marked before recursing, so one search visits an entry at most once; without it two
        // listed documents could keep asking each other to move and the recursion would not end.
        tried[x] = true;
        if (partnerOf[x] < 0 || Pair(partnerOf[x], ARegDocs, partnerOf, tried)) {
            partnerOf[x] = listed;
            return true;
        }
    }
    return false;
}

bool TRegDocs::IsEqualTo(TRegDocs& ARegDocs, TRegDocsCheckingType ACheckingType)
{
    ClearMarks();
    ARegDocs.ClearMarks();
    const auto found = [&](const TRegDoc& listed) { return ARegDocs.DocFound(listed) >= 0; };
    switch (ACheckingType) {
    case dctExactly: {
        if (Count() != ARegDocs.Count())
            return false;
        // A document of the XML that answers for one listed document is not taken
        // for another: the first match of each is not enough when the XML leaves
        // values empty, so the pairing may move an earlier pair to another partner.
        std::vector<int> partnerOf(ARegDocs.FItems.size(), -1);
        for (int listed = 0; listed < Count(); ++listed) {
            // Fresh for each listed document, because an entry that led nowhere in an earlier
            // search may be usable after pairs have moved.
            std::vector<bool> tried(ARegDocs.FItems.size(), false);
            if (!Pair(listed, ARegDocs, partnerOf, tried))
                return false;
        }
        // Both lists are equally long and each listed document got its own partner, so no -1 is
        // left in partnerOf and the index below is valid. A failed comparison returns earlier and
        // leaves the marks cleared.
        for (std::size_t x = 0; x < partnerOf.size(); ++x) {
            ARegDocs.FItems[x].GPFlag = true;
            FItems[std::size_t(partnerOf[x])].GPFlag = true;
        }
        return true;
    }
    // Here one document may answer for several listed ones, and an empty directory list passes.
    case dctNotLessThanListed:
        return std::all_of(FItems.begin(), FItems.end(), found);
    case dctAnyOfListed:
        return std::any_of(FItems.begin(), FItems.end(), found);
    case dctNoChecking:
        return true;
    }
    return false;
}
