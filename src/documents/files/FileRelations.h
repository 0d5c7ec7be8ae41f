#pragma once

#include <QString>

#include <cstdint>

// How a stored file belongs to its document: the relation_type of its row in
// doc_file. The importers of meeting bulletins and tax-disclosure notices link
// their files with the kind codes "BULLETIN" and "TAX_DISC", and the readers
// of an order's XML skip links of "SRC_XML"; those codes are no value here.
enum TFileRelationType : std::uint8_t {
    frtAnsOrder,    // "ANS_ORDER": the reply received for an order
    frtCvrLetIn,    // "CVR_L_IN": an incoming covering letter of a transit document
    frtCvrLet,      // "CVR_LET": the covering letter of a transit document
    frtDocBinary,   // "DOC_BINARY": the document stored as one file (a registrar report's archive)
    frtOrderDbf,    // "ORDER_DBF": the DBF form of an order
    frtOrderXml,    // "ORDER_XML": the XML of an order and its attachment
    frtReport,      // "REPORT": a report file
    frtTranzitFile, // "TRNZT_FILE": a file of a transit document
    frtTranzitOld,  // "TRNZT_OLD": a file sent earlier with a transit document
    frtFiles,       // "FILES": the file of a free file document sent to the depository
    frtRepozitFile  // "REPOZIT_FILE": a file of a repository document
};

// The stored code of the relation.
QString FileRelationTypeToCode(TFileRelationType relation);
