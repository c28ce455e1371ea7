# Copies SRC to DEST (when SRC is given) and sets who may read DEST:
#   ACCESS=owner  readable and writable by its owner only (deployment.ini holds the database key)
#   ACCESS=all    readable by everyone (the template app.db holds no school's data; every user needs it)
# Run with: cmake -DSRC=... -DDEST=... -DACCESS=owner -P SetAccess.cmake
if(NOT DEST OR NOT ACCESS)
    message(FATAL_ERROR "SetAccess.cmake needs DEST and ACCESS")
endif()
if(SRC)
    file(COPY_FILE "${SRC}" "${DEST}" ONLY_IF_DIFFERENT)
endif()
if(ACCESS STREQUAL "owner")
    # Also narrows a copy that an older build made readable by everyone.
    file(CHMOD "${DEST}" PERMISSIONS OWNER_READ OWNER_WRITE)
elseif(ACCESS STREQUAL "all")
    file(CHMOD "${DEST}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
else()
    message(FATAL_ERROR "SetAccess.cmake: unknown ACCESS ${ACCESS}")
endif()
