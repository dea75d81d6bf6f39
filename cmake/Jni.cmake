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
set(lanes_jni_map ${CMAKE_SOURCE_DIR}/app/lanes_jni.map)
target_link_options(lanes_jni PRIVATE -Wl,--version-script=${lanes_jni_map} -Wl,--no-undefined
                    -Wl,--exclude-libs,ALL)
set_target_properties(lanes_jni PROPERTIES LINK_DEPENDS ${lanes_jni_map}
                      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

# The Java face of the library, compiled into the build folder.
add_jar(lanes_host SOURCES app/java/lanes/host/Native.java OUTPUT_DIR ${CMAKE_BINARY_DIR})
