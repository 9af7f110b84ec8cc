# SPDX-License-Identifier: MIT
# Fails unless FILE holds TEXT.
file(READ ${FILE} contents)
string(FIND "${contents}" "${TEXT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${FILE} does not hold [${TEXT}]:\n${contents}")
endif()
