# Build speed: most of a fresh build is the compiler reading the same outside headers (Qt, GoogleTest,
# nlohmann json) again for every source, and emitting the same inline code and debug information again.
# Each target precompiles the outside headers its sources use and compiles its sources in unity batches.
#   -DTOLIP_FAST_BUILD=OFF   one object per source and no precompiled headers (to check that every source
#                            includes what it uses, or to bisect a compiler problem)
option(TOLIP_FAST_BUILD "Precompiled headers and unity batches" ON)
# Sources per batch: larger batches build faster from scratch, smaller ones rebuild faster after an edit.
set(TOLIP_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")

# Outside headers, by what a target's sources use. Only headers that do not change with the project: a
# change of a project header never rebuilds a precompiled header.
set(TOLIP_PCH_CORE
    <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap> <QRegularExpression>
    <QSet> <QString> <QStringList> <QVariant>
    <algorithm> <array> <functional> <map> <memory> <optional> <set> <string> <utility> <vector>)
set(TOLIP_PCH_JSON <nlohmann/json.hpp>)
set(TOLIP_PCH_TEST <gtest/gtest.h> <QProcess> <QTemporaryDir>)
set(TOLIP_PCH_WIDGETS
    <QAbstractItemModel> <QComboBox> <QDialog> <QHBoxLayout> <QLabel> <QLineEdit> <QPushButton> <QTimer>
    <QVBoxLayout> <QWidget>)

# tolip_fast_build(target [CORE] [JSON] [TEST] [WIDGETS])
function(tolip_fast_build target)
    if(NOT TOLIP_FAST_BUILD)
        return()
    endif()
    set(headers ${TOLIP_PCH_CORE})
    foreach(kind IN LISTS ARGN)
        list(APPEND headers ${TOLIP_PCH_${kind}})
    endforeach()
    target_precompile_headers(${target} PRIVATE ${headers})
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TOLIP_UNITY_BATCH})
    # GCC's check for headers whose types use an anonymous namespace takes every source of a batch for a
    # header (the batch's generated file includes them): a test's fixture in an anonymous namespace, which
    # each source rightly keeps to itself, would be reported. With TOLIP_FAST_BUILD=OFF the check runs.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()
