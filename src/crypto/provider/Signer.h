#pragma once

// Signing: a CMS SignedData of the data, made anew or added to the signatures
// that a signature file holds already.

#include "Context.h"

#include <string>

namespace talvpki {

// Signs dataFile with the own key the record names and writes outFile. With
// addToFile, its signatures are kept and the new one added (when addToFile is
// dataFile itself, that file is an attached signature and its content is what
// is signed). streaming reads the data as it signs instead of loading it first.
void signFile(const Context& ctx, const TSignParams& params, const std::string& dataFile,
              const std::string& addToFile, const std::string& outFile, bool streaming);

} // namespace talvpki
