# The one version number of zovrantequimbles and the date it was released. Every build reads it:
# the host programs' --version, the ROM's banner, the web page, the manual pages, the AppStream
# release and the Debian package.
set(ZQ_VERSION 0.1.0)
set(ZQ_RELEASE_DATE 2026-12-23)
