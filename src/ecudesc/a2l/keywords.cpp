/*
 * Builds one lookup table from each keyword list, for TableScope to put in force by turns.
 */
#include "ecudesc/a2l/keywords.h"

namespace a2l {

const A2lKeywordTable main_table(main_keywords);
const A2lKeywordTable enumeration_table(enumeration_keywords);
const A2lKeywordTable xcp_table(xcp_keywords);
const A2lKeywordTable ccp_table(ccp_keywords);
const A2lKeywordTable gmlan_table(gmlan_keywords);

} // namespace a2l
