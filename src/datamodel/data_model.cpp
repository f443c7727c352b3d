/*
 * Returns the configured process-wide data model as stored, without checking it against the known
 * models.
 */
#include "datamodel/data_model.h"

#include "frame/process_state.h"

namespace lumitag {

std::int32_t currentDataModel() {
  return state().config.defaultDataModel;
}

}  // namespace lumitag
