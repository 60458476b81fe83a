get_filename_component(name ${SRC} NAME)
if(NOT EXISTS ${DEST}/${name})
  file(COPY ${SRC} DESTINATION ${DEST})
endif()
