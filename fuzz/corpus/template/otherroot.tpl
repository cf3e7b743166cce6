<?xml version="1.0"?>
<workspace><chart/></workspace>
