// Shell glue lands here.
