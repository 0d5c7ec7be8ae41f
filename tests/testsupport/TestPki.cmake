# The throwaway PKI of the crypto tests, the benchmarks and the package fuzz
# target (made with openssl and the store program). Included where it is
# needed first: the fuzz preset builds no tests.
if(NOT TARGET zelt_testpki)
  set(zelt_testpki_dir ${CMAKE_CURRENT_LIST_DIR})
  add_library(zelt_testpki STATIC ${zelt_testpki_dir}/TestPki.cpp ${zelt_testpki_dir}/TestPki.h)
  target_include_directories(zelt_testpki PUBLIC ${zelt_testpki_dir})
  target_link_libraries(zelt_testpki PUBLIC Qt6::Core)
  target_compile_definitions(zelt_testpki PRIVATE ZELT_TESTPKI_DIR="${CMAKE_BINARY_DIR}/testpki"
                                                  ZELT_TALVPKI_PROGRAM="$<TARGET_FILE:talvpki>")
  add_dependencies(zelt_testpki talvpki)
endif()
