# Copies resources/ into the program folder. Template sources (*.fodt) stay behind: the build packs them.
file(COPY ${SRC}/ DESTINATION ${DST} PATTERN "*.fodt" EXCLUDE)
