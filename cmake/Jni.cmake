# liblanes_jni: the whole game behind JNI for a phone's host application, and
# the JVM harness that tests it. Needs a JDK's headers and tools only: the
# library links no JVM library (the JVM that loads it supplies everything).
find_package(Java 17 REQUIRED COMPONENTS Development Runtime)
include(UseJava)
get_filename_component(lanes_javac "${Java_JAVAC_EXECUTABLE}" REALPATH)
get_filename_component(lanes_java_home "${lanes_javac}" DIRECTORY)
get_filename_component(lanes_java_home "${lanes_java_home}" DIRECTORY)
find_path(LANES_JNI_INCLUDE jni.h HINTS "${lanes_java_home}/include" REQUIRED)
find_path(LANES_JNI_MD_INCLUDE jni_md.h HINTS "${LANES_JNI_INCLUDE}/linux" REQUIRED)

lanes_layer(lanes_jni_host DIRS platform/jni DEPS lanes_engine)
target_include_directories(lanes_jni_host SYSTEM PUBLIC ${LANES_JNI_INCLUDE} ${LANES_JNI_MD_INCLUDE})

add_library(lanes_jni SHARED app/lanes_jni.cpp)
target_compile_options(lanes_jni PRIVATE ${LANES_WARNINGS})
target_link_libraries(lanes_jni PRIVATE lanes_app lanes_jni_host)
# The JVM needs JNI_OnLoad alone (it registers the natives); nothing else leaves.
# A phone gives an application neither SQLite nor a C++ runtime: both are
# linked in (the C library family alone stays outside), and only what the
# game reaches of them is kept. Its load segments are aligned to 16 KB, the
# page size of newer phones, which the 4 KB phones load as well.
set(lanes_jni_map ${CMAKE_SOURCE_DIR}/app/lanes_jni.map)
target_link_options(lanes_jni PRIVATE -Wl,--version-script=${lanes_jni_map} -Wl,--no-undefined
                    -Wl,--exclude-libs,ALL -static-libstdc++ -static-libgcc -Wl,--gc-sections
                    -Wl,--as-needed -Wl,-z,max-page-size=16384 -Wl,-z,common-page-size=16384)
# Smaller still: code and read-only data in one load segment (no padding to a
# 16 KB page between them), and the relative relocations packed.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" lanes_relr)
target_link_options(lanes_jni PRIVATE -Wl,-z,noseparate-code
                    $<$<BOOL:${lanes_relr}>:-Wl,-z,pack-relative-relocs>)
set_target_properties(lanes_jni PROPERTIES LINK_DEPENDS ${lanes_jni_map} LANES_STATIC_SQLITE ON
                      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
# Shipped stripped; its symbols and debug information stay in the build
# folder beside it (liblanes_jni.so.debug), which a debugger finds.
add_custom_command(TARGET lanes_jni POST_BUILD
  COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:lanes_jni> $<TARGET_FILE:lanes_jni>.debug
  COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE:lanes_jni>.debug
          $<TARGET_FILE:lanes_jni>
  VERBATIM)

# The Java face of the library, compiled into the build folder.
add_jar(lanes_host SOURCES app/java/lanes/host/Native.java OUTPUT_DIR ${CMAKE_BINARY_DIR})
