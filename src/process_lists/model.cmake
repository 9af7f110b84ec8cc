# SPDX-License-Identifier: MIT
# The target check-model verifies the protocol of the list lock with spin.
add_custom_target(check-model
  COMMAND ${CMAKE_COMMAND} -DCC=${CMAKE_C_COMPILER} -DMODEL=${CMAKE_CURRENT_LIST_DIR}/list_lock.pml
    -DWORK=${CMAKE_BINARY_DIR}/model -P ${CMAKE_CURRENT_LIST_DIR}/check_model.cmake
  VERBATIM)
