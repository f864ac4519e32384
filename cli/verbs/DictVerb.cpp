// rpkgpatch dict check|sort|migrate ...: the dictionary verb, whose
// sub-verbs have a file each (DictCheckVerb.cpp, DictSortVerb.cpp,
// DictMigrateVerb.cpp).
#include "cli/Verbs.h"

namespace vemtra {
namespace cli {

const Verb kDictVerb = {"dict", {&kDictCheckForm, &kDictSortForm, &kDictMigrateForm}};

}  // namespace cli
}  // namespace vemtra
